import { stmt, type Db } from "../../db/database.js";
import type { Clock } from "../../clock.js";
import { badInput, notFound } from "../../errors.js";
import type { StudentRow } from "../students/service.js";
import { findQuestion, type QuestionIndex } from "./catalog.js";
import type { SessionService } from "../sessions/service.js";

export const MAX_FLAG_COMMENT = 2000;

export interface FlagInput {
  subQuestionId: string;
  comment: string;
  context: "EXAM" | "PRACTICE";
  sessionId?: string | null;
}

/**
 * Records a student's report of a faulty question. The question leaves the practice pools at
 * once, and grades already approved on its paper go back to a teacher.
 */
export function flagQuestion(db: Db, clock: Clock, sessions: SessionService, questionIndex: QuestionIndex, student: StudentRow, input: FlagInput) {
  const comment = input.comment.trim();
  if (!comment) throw badInput("Please describe what is wrong with the question.");
  if (comment.length > MAX_FLAG_COMMENT) throw badInput(`Please keep the comment under ${MAX_FLAG_COMMENT} characters.`);
  const question = findQuestion(db, input.subQuestionId);
  if (!question) throw notFound(`Question not found: ${input.subQuestionId}`);
  let sessionId: string | null = null;
  if (input.context === "EXAM") {
    if (!input.sessionId) throw badInput("An exam question report needs the exam session.");
    const session = sessions.ownSession(student, input.sessionId);
    if (!questionIndex.idsOfType(session.exam_type_id).has(question.id)) {
      throw badInput("This question is not part of your exam paper.");
    }
    sessionId = session.id;
  } else {
    const given = stmt(db, "SELECT 1 FROM practice_given WHERE student_id = ? AND question_id = ?").get(student.id, question.id);
    if (!given || question.section_id != null) throw badInput("This question is not part of a practice you were given.");
  }
  db.transaction(() => {
    stmt(
      db,
      "INSERT INTO question_flags (question_id, student_id, session_id, context, comment, created_at) VALUES (?, ?, ?, ?, ?, ?)",
    ).run(question.id, student.id, sessionId, input.context, comment, clock.now());
    stmt(db, "UPDATE questions SET flagged = 1 WHERE id = ?").run(question.id);
    if (question.section_id) {
      stmt(
        db,
        `UPDATE grades SET review_status = 'IN_REVIEW' WHERE review_status = 'APPROVED'
         AND subject_paper_id = (SELECT subject_paper_id FROM sections WHERE id = ?)`,
      ).run(question.section_id);
    }
  })();
  return { success: true, message: "Thanks — the question has been reported for review." };
}
