import { requireStudent, type Context } from "../../graphql/context.js";
import type { FlagInput } from "../../domain/exams/service.js";

export function flagQuestion(_: unknown, args: { input: FlagInput }, ctx: Context) {
  return ctx.exams.flagQuestion(requireStudent(ctx), args.input);
}
