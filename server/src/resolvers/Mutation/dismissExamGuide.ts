import { requireStudent, type Context } from "../../graphql/context.js";
import { studentView } from "../../views.js";

export async function dismissExamGuide(_: unknown, __: unknown, ctx: Context) {
  return studentView(ctx, await ctx.students.dismissExamGuide(requireStudent(ctx)));
}
