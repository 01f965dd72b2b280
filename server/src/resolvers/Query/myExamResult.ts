import { requireStudent, type Context } from "../../graphql/context.js";
import { resultDetailView } from "../../views.js";

export async function myExamResult(_: unknown, args: { sessionId: string }, ctx: Context) {
  const result = await ctx.results.detail(requireStudent(ctx), args.sessionId);
  return result && resultDetailView(result);
}
