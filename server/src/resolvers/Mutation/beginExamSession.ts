import { requireStudent, type Context } from "../../graphql/context.js";
import { sessionView } from "../../views.js";

export async function beginExamSession(_: unknown, args: { input: { sessionId: string } }, ctx: Context) {
  return sessionView(ctx, await ctx.sessions.begin(requireStudent(ctx), args.input.sessionId));
}
