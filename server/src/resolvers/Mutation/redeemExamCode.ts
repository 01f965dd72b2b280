import type { Context } from "../../graphql/context.js";
import type { RedeemInput } from "../../domain/auth/service.js";
import { candidateExamMeta, studentView } from "../../views.js";

export async function redeemExamCode(_: unknown, args: { input: RedeemInput }, ctx: Context) {
  const { token, student, examTypeId } = await ctx.auth.redeemExamCode(args.input, ctx.guard);
  return { token, student: await studentView(ctx, student), examMeta: await candidateExamMeta(ctx, examTypeId) };
}
