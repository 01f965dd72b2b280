import { requireStudent, type Context } from "../../graphql/context.js";

export function beginExamSession(_: unknown, args: { input: { sessionId: string } }, ctx: Context) {
  return ctx.sessions.view(ctx.sessions.begin(requireStudent(ctx), args.input.sessionId));
}
