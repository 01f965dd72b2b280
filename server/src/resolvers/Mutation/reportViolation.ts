import { requireStudent, type Context } from "../../graphql/context.js";

export function reportViolation(_: unknown, args: { input: { sessionId: string; type: string } }, ctx: Context) {
  return ctx.sessions.reportViolation(requireStudent(ctx), args.input);
}
