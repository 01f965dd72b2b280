import { requireStudent, type Context } from "../../graphql/context.js";
import { resultSummaryView } from "../../views.js";

export async function myExamResults(_: unknown, __: unknown, ctx: Context) {
  return (await ctx.results.list(requireStudent(ctx))).map(resultSummaryView);
}
