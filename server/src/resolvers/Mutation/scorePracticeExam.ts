import { requireStudent, type Context } from "../../graphql/context.js";
import type { ScoreInput } from "../../domain/practice/service.js";
import { practiceScoreView } from "../../views.js";

export async function scorePracticeExam(_: unknown, args: { input: ScoreInput }, ctx: Context) {
  return practiceScoreView(await ctx.practice.score(requireStudent(ctx), args.input));
}
