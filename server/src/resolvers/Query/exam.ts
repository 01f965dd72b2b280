import { requireStudent, type Context } from "../../graphql/context.js";
import { examView } from "../../views.js";

export async function exam(_: unknown, args: { input: { id?: string | null } }, ctx: Context) {
  const student = requireStudent(ctx);
  return examView(ctx, await ctx.exams.examForStudent(student, args.input.id), student);
}
