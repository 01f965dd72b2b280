import { requireStudent, type Context } from "../../graphql/context.js";

export function myExamResult(_: unknown, args: { sessionId: string }, ctx: Context) {
  return ctx.results.detail(requireStudent(ctx), args.sessionId);
}
