import { requireStudent, type Context } from "../../graphql/context.js";
import type { GenerateInput } from "../../domain/practice/service.js";
import { practiceExamView } from "../../views.js";

export async function generatePracticeExam(_: unknown, args: { input: GenerateInput }, ctx: Context) {
  return practiceExamView(await ctx.practice.generate(requireStudent(ctx), args.input));
}
