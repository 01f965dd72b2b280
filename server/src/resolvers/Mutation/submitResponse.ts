import { requireStudent, type Context } from "../../graphql/context.js";
import type { SubmitInput } from "../../domain/sessions/service.js";
import { submissionView } from "../../views.js";

export async function submitResponse(_: unknown, args: { input: SubmitInput }, ctx: Context) {
  const session = await ctx.sessions.submit(requireStudent(ctx), args.input);
  return submissionView(await ctx.results.submission(session.id));
}
