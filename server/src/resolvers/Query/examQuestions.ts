import { requireStudent, type Context } from "../../graphql/context.js";
import { paperView, questionPapersFor } from "../../domain/exams/service.js";

export function examQuestions(_: unknown, args: { input: { questions: string[] } }, ctx: Context) {
  return questionPapersFor(ctx.db, requireStudent(ctx), args.input.questions).map((p) => paperView(ctx.db, p));
}
