import type { Context } from "../../graphql/context.js";
import { redeemExamCode as redeem, type RedeemInput } from "../../domain/auth/service.js";
import { candidateSettings } from "../../domain/exams/service.js";
import { examSettings, examTypeSettings, findExam, findExamType, papersOf } from "../../domain/exams/catalog.js";
import { studentView } from "../../graphql/views.js";

export async function redeemExamCode(_: unknown, args: { input: RedeemInput }, ctx: Context) {
  const { token, student, examTypeId } = await redeem(ctx.db, ctx.clock, args.input, ctx.guard);
  const type = findExamType(ctx.db, examTypeId)!;
  const exam = findExam(ctx.db, type.exam_id)!;
  return {
    token,
    student: studentView(ctx.db, student),
    examMeta: {
      name: exam.name,
      instructions: exam.instructions,
      examId: exam.id,
      type: type.type,
      examTypeId: type.id,
      typeSettings: examTypeSettings(type),
      cass: exam.cass_id ? { id: exam.cass_id, name: exam.cass_name ?? "" } : null,
      term: exam.term_id ? { id: exam.term_id, name: exam.term_name ?? "" } : null,
      settings: candidateSettings(examSettings(exam)),
      questionIds: papersOf(ctx.db, type.id).map((p) => p.id),
    },
  };
}
