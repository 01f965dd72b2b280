import { requireStudent, type Context } from "../../graphql/context.js";
import { generatePracticeExam as generate, type GenerateInput } from "../../domain/practice/service.js";

export function generatePracticeExam(_: unknown, args: { input: GenerateInput }, ctx: Context) {
  return generate(ctx.db, ctx.clock, requireStudent(ctx), args.input);
}
