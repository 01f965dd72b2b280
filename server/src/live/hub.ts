import type { Server as SocketServer, Socket } from "socket.io";
import type { Db } from "../db/database.js";
import { findExamType } from "../domain/exams/catalog.js";
import { statsOfType, type SessionRow, type SessionStats } from "../domain/sessions/store.js";

export const ROOM_PREFIX = "exam:";
const MAX_ID_CHARS = 128;

/**
 * The row every room member receives. It carries ids, status and time figures only: a room is
 * joined without a sign-in, so nothing personal goes out on it.
 */
export function liveRow(session: SessionRow) {
  return {
    id: session.id,
    sessionId: session.id,
    studentId: session.student_id,
    examTypeId: session.exam_type_id,
    status: session.status,
    attemptNumber: session.attempt_number,
    timeAllowedSecs: session.time_allowed_secs,
    extraTimeSecs: session.extra_time_secs,
    timeUsedSecs: session.time_used_secs,
    questionsAnswered: session.questions_answered,
    totalQuestions: session.total_questions,
    violations: session.violations,
    updatedAt: new Date(session.updated_at).toISOString(),
  };
}

type Ack = (answer: { ok: boolean; error?: string }) => void;

function examTypeIdOf(payload: unknown): string | null {
  if (typeof payload !== "object" || payload === null) return null;
  const id = (payload as { examTypeId?: unknown }).examTypeId;
  if (typeof id === "string" && id.length > 0 && id.length <= MAX_ID_CHARS) return id;
  if (typeof id === "number" && Number.isInteger(id)) return String(id);
  return null;
}

/** Rooms per paper ("exam:" + exam type id) and the "studentExamSession" broadcast. */
export class LiveHub {
  // Statistics count sessions by status, and a save (the bulk of all changes) never changes a
  // status: they are counted again only when some session's status has moved.
  private readonly stats = new Map<string, SessionStats>();
  private readonly lastStatus = new Map<string, string>();

  constructor(
    private readonly io: SocketServer,
    private readonly db: Db,
  ) {
    io.on("connection", (socket) => this.attach(socket));
  }

  private attach(socket: Socket): void {
    socket.on("joinExamRoom", (payload: unknown, ack?: Ack) => {
      const id = examTypeIdOf(payload);
      if (id == null || !findExamType(this.db, id)) {
        if (typeof ack === "function") ack({ ok: false, error: "Unknown exam type" });
        return;
      }
      void socket.join(ROOM_PREFIX + id);
      if (typeof ack === "function") ack({ ok: true });
    });
    socket.on("leaveExamRoom", (payload: unknown, ack?: Ack) => {
      const id = examTypeIdOf(payload);
      if (id != null) void socket.leave(ROOM_PREFIX + id);
      if (typeof ack === "function") ack({ ok: id != null });
    });
  }

  /** Sends the changed session and its paper's statistics to the paper's room. */
  publish(session: SessionRow): void {
    const typeId = session.exam_type_id;
    if (this.lastStatus.get(session.id) !== session.status) {
      this.lastStatus.set(session.id, session.status);
      this.stats.delete(typeId);
    }
    const room = ROOM_PREFIX + typeId;
    if ((this.io.sockets.adapter.rooms.get(room)?.size ?? 0) === 0) return;
    let stats = this.stats.get(typeId);
    if (!stats) {
      stats = statsOfType(this.db, typeId);
      this.stats.set(typeId, stats);
    }
    this.io.to(room).emit("studentExamSession", { session: liveRow(session), stats });
  }
}
