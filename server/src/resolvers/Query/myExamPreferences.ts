import { requireStudent, type Context } from "../../graphql/context.js";
import { preferencesOf } from "../../domain/students/service.js";

export function myExamPreferences(_: unknown, __: unknown, ctx: Context) {
  return preferencesOf(requireStudent(ctx));
}
