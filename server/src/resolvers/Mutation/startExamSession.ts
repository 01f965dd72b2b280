import { requireStudent, type Context } from "../../graphql/context.js";
import type { StartInput } from "../../domain/sessions/service.js";

export function startExamSession(_: unknown, args: { input: StartInput }, ctx: Context) {
  return ctx.sessions.view(ctx.sessions.start(requireStudent(ctx), args.input));
}
