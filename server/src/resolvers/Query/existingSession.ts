import { requireStudent, type Context } from "../../graphql/context.js";
import { sessionView } from "../../views.js";

export async function existingSession(_: unknown, args: { examType: string; student: string }, ctx: Context) {
  const session = await ctx.sessions.existing(requireStudent(ctx), args);
  return session ? sessionView(ctx, session) : null;
}
