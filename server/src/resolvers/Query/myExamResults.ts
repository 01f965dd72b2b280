import { requireStudent, type Context } from "../../graphql/context.js";

export function myExamResults(_: unknown, __: unknown, ctx: Context) {
  return ctx.results.list(requireStudent(ctx));
}
