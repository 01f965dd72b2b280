import { requireStudent, type Context } from "../../graphql/context.js";
import { examForStudent, examView } from "../../domain/exams/service.js";

export function exam(_: unknown, args: { input: { id?: string | null } }, ctx: Context) {
  const student = requireStudent(ctx);
  return examView(ctx.db, examForStudent(ctx.db, student, args.input.id), student);
}
