import { requireStudent, type Context } from "../../graphql/context.js";
import type { SaveInput } from "../../domain/sessions/service.js";
import { sessionView } from "../../views.js";

export async function saveExamSession(_: unknown, args: { input: SaveInput }, ctx: Context) {
  return sessionView(ctx, await ctx.sessions.save(requireStudent(ctx), args.input));
}
