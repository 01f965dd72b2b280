import { requireStudent, type Context } from "../../graphql/context.js";
import type { SaveInput } from "../../domain/sessions/service.js";

export function saveExamSession(_: unknown, args: { input: SaveInput }, ctx: Context) {
  return ctx.sessions.view(ctx.sessions.save(requireStudent(ctx), args.input));
}
