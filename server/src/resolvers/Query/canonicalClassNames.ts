import { requireStudent, type Context } from "../../graphql/context.js";

export function canonicalClassNames(_: unknown, args: { system?: string | null }, ctx: Context) {
  return ctx.exams.canonicalClassNames(requireStudent(ctx), args.system);
}
