import { requireStudent, type Context } from "../../graphql/context.js";
import { paperView } from "../../views.js";

export function examQuestions(_: unknown, args: { input: { questions: string[] } }, ctx: Context) {
  return ctx.exams.questionPapersFor(requireStudent(ctx), args.input.questions).map((p) => paperView(ctx, p));
}
