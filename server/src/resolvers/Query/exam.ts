import { requireStudent, type Context } from "../../graphql/context.js";
import { examForStudent, examView } from "../../domain/exams/service.js";

export function exam(_: unknown, args: { input: { id?: string | null } }, ctx: Context) {
  return examView(ctx.db, examForStudent(ctx.db, requireStudent(ctx), args.input.id));
}
