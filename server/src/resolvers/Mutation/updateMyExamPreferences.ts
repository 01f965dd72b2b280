import { requireStudent, type Context } from "../../graphql/context.js";
import type { ExamPreferences } from "../../domain/students/service.js";

export function updateMyExamPreferences(_: unknown, args: { input: Partial<ExamPreferences> }, ctx: Context) {
  return ctx.students.updatePreferences(requireStudent(ctx), args.input);
}
