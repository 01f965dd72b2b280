import type { Db } from "../db/database.js";
import { activeEntranceExamFor, activeExamOf, examView, examVisibleTo } from "../domain/exams/service.js";
import { classNamesOf, findClass, findSchool, subjectsOf, type StudentRow } from "../domain/students/service.js";

/** The student record the client keeps after sign-in. */
export function studentView(db: Db, student: StudentRow) {
  const cls = findClass(db, student.class_id);
  const school = findSchool(db, student.school_id)!;
  return {
    id: student.id,
    studentId: student.student_id,
    firstName: student.first_name,
    lastName: student.last_name,
    image: student.image,
    isExternalCandidate: student.is_external === 1,
    hasSeenExamGuide: student.has_seen_exam_guide === 1,
    dob: student.dob,
    sex: student.sex,
    department: student.department,
    class: cls ? { section: cls.section, class: { id: cls.id, class: cls.class_index } } : null,
    subjects: () => subjectsOf(db, student.id),
    school: {
      id: school.id,
      name: school.name,
      branding: { logo: school.logo },
      educationSystem: { name: school.education_system, classes: () => classNamesOf(db, school.education_system) ?? [] },
      activeExam: () => {
        const exam = activeExamOf(db, school.id);
        return exam && examVisibleTo(db, student, exam) ? examView(db, exam, student) : null;
      },
      activeEntranceExam: () => {
        const exam = activeEntranceExamFor(db, student);
        return exam ? examView(db, exam, student) : null;
      },
    },
  };
}
