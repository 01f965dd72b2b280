import { requireStudent, type Context } from "../../graphql/context.js";
import { dismissExamGuide as dismiss } from "../../domain/students/service.js";
import { studentView } from "../../graphql/views.js";

export function dismissExamGuide(_: unknown, __: unknown, ctx: Context) {
  return studentView(ctx.db, dismiss(ctx.db, requireStudent(ctx).id));
}
