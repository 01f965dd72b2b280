import { requireStudent, type Context } from "../../graphql/context.js";
import { paperView } from "../../views.js";

export async function examQuestions(_: unknown, args: { input: { questions: string[] } }, ctx: Context) {
  return (await ctx.exams.questionPapersFor(requireStudent(ctx), args.input.questions)).map((p) => paperView(ctx, p));
}
