import { requireStudent, type Context } from "../../graphql/context.js";
import { scorePracticeExam as score, type ScoreInput } from "../../domain/practice/service.js";

export function scorePracticeExam(_: unknown, args: { input: ScoreInput }, ctx: Context) {
  return score(ctx.db, requireStudent(ctx), args.input);
}
