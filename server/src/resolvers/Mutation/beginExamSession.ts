import { requireStudent, type Context } from "../../graphql/context.js";
import { sessionView } from "../../views.js";

export function beginExamSession(_: unknown, args: { input: { sessionId: string } }, ctx: Context) {
  return sessionView(ctx, ctx.sessions.begin(requireStudent(ctx), args.input.sessionId));
}
