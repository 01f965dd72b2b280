// Makes a school's key pair for answer files: the public half goes into the client's build
// (CBT_SCHOOL_PUBLIC_KEY), the secret half only into the exam server's environment
// (CBT_SCHOOL_SECRET_KEY). Neither is ever committed.
import { newSchoolKeyPair } from "../domain/sessions/answerFile.js";

const { publicKey, secretKey } = await newSchoolKeyPair();
console.log(`CBT_SCHOOL_PUBLIC_KEY=${publicKey}`);
console.log(`CBT_SCHOOL_SECRET_KEY=${secretKey}`);
