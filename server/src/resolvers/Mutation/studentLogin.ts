import type { Context } from "../../graphql/context.js";
import { studentLogin as login } from "../../domain/auth/service.js";
import { studentView } from "../../graphql/views.js";

export async function studentLogin(_: unknown, args: { studentId: string; password: string }, ctx: Context) {
  const { token, student } = await login(ctx.db, ctx.clock, args.studentId, args.password, ctx.guard);
  return { token, student: studentView(ctx.db, student) };
}
