import type { Context } from "../../graphql/context.js";
import { studentView } from "../../views.js";

export async function studentLogin(_: unknown, args: { studentId: string; password: string }, ctx: Context) {
  const { token, student } = await ctx.auth.studentLogin(args, ctx.guard);
  return { token, student: await studentView(ctx, student) };
}
