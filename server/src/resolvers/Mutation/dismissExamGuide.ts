import { requireStudent, type Context } from "../../graphql/context.js";
import { studentView } from "../../views.js";

export function dismissExamGuide(_: unknown, __: unknown, ctx: Context) {
  return studentView(ctx, ctx.students.dismissExamGuide(requireStudent(ctx)));
}
