import { requireStudent, type Context } from "../../graphql/context.js";

export function existingSession(_: unknown, args: { examType: string; student: string }, ctx: Context) {
  const session = ctx.sessions.existing(requireStudent(ctx), args.examType, args.student);
  return session ? ctx.sessions.view(session) : null;
}
