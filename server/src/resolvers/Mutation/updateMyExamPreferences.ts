import { requireStudent, type Context } from "../../graphql/context.js";
import { updatePreferences, type ExamPreferences } from "../../domain/students/service.js";

export function updateMyExamPreferences(_: unknown, args: { input: Partial<ExamPreferences> }, ctx: Context) {
  return updatePreferences(ctx.db, requireStudent(ctx).id, args.input);
}
