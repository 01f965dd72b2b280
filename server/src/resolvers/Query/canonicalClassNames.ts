import { requireStudent, type Context } from "../../graphql/context.js";
import { canonicalClassNames as classNames } from "../../domain/exams/service.js";

export function canonicalClassNames(_: unknown, args: { system?: string | null }, ctx: Context) {
  return classNames(ctx.db, requireStudent(ctx), args.system);
}
