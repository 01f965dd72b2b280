import { requireStudent, type Context } from "../../graphql/context.js";
import { flagQuestion as flag, type FlagInput } from "../../domain/exams/flags.js";

export function flagQuestion(_: unknown, args: { input: FlagInput }, ctx: Context) {
  return flag(ctx.db, ctx.clock, ctx.sessions, ctx.questionIndex, requireStudent(ctx), args.input);
}
