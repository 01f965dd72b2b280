import { requireStudent, type Context } from "../../graphql/context.js";
import type { SubmitInput } from "../../domain/sessions/service.js";

export function submitResponse(_: unknown, args: { input: SubmitInput }, ctx: Context) {
  const session = ctx.sessions.submit(requireStudent(ctx), args.input);
  return ctx.results.submission(session.id);
}
