import { requireStudent, type Context } from "../../graphql/context.js";
import type { StartInput } from "../../domain/sessions/service.js";
import { sessionView } from "../../views.js";

export async function startExamSession(_: unknown, args: { input: StartInput }, ctx: Context) {
  return sessionView(ctx, await ctx.sessions.start(requireStudent(ctx), args.input));
}
