import type { Server as SocketServer, Socket } from "socket.io";
import type { Db } from "../db/database.js";
import { findExamType } from "../domain/exams/catalog.js";
import { HANDED_IN_STATUSES, statsOfType, type SessionRow, type SessionStats } from "../domain/sessions/store.js";
import type { Clock } from "../clock.js";
import { stmt } from "../db/database.js";
import { studentForAuthorization } from "../domain/auth/service.js";
import type { StudentRow } from "../domain/students/service.js";
import { adminTokenMatches } from "../invigilator/token.js";

export const ROOM_PREFIX = "exam:";
const MAX_ID_CHARS = 128;

/** The row of a session: ids, status and time figures, never a name or an answer. */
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

/** Who is on the other end of a socket, from the token it presented. */
type Viewer = { kind: "invigilator" } | { kind: "student"; student: StudentRow } | null;

function tokenOf(value: unknown): string | null {
  if (typeof value !== "object" || value === null) return null;
  const token = (value as { token?: unknown }).token;
  return typeof token === "string" && token.length > 0 && token.length <= 512 ? token : null;
}

function examTypeIdOf(payload: unknown): string | null {
  if (typeof payload !== "object" || payload === null) return null;
  const id = (payload as { examTypeId?: unknown }).examTypeId;
  if (typeof id === "string" && id.length > 0 && id.length <= MAX_ID_CHARS) return id;
  if (typeof id === "number" && Number.isInteger(id)) return String(id);
  return null;
}

/**
 * Rooms per paper and the "studentExamSession" broadcast. A socket presents the student's
 * sign-in token (or the invigilator's admin token) in its handshake. Invigilators join the
 * paper's room ("exam:" + exam type id) and see every session of it with the paper's statistics;
 * a student joins only a paper they hold a session on, and receives only their own session's rows.
 * A socket opened before the sign-in may name the token again when it joins.
 */
export class LiveHub {
  // Statistics count sessions by status, and a save (the bulk of all changes) never changes a
  // status: they are counted again only when some session's status has moved.
  private readonly stats = new Map<string, SessionStats>();
  private readonly lastStatus = new Map<string, string>();

  constructor(
    private readonly io: SocketServer,
    private readonly db: Db,
    private readonly clock: Clock,
    private readonly adminToken: string | undefined,
  ) {
    io.on("connection", (socket) => this.attach(socket));
  }

  private viewerOf(token: string | null): Viewer {
    if (token == null) return null;
    if (this.adminToken && adminTokenMatches(token, this.adminToken)) return { kind: "invigilator" };
    const student = studentForAuthorization(this.db, this.clock, `Bearer ${token}`);
    return student ? { kind: "student", student } : null;
  }

  private holdsSession(student: StudentRow, examTypeId: string): boolean {
    return stmt(this.db, "SELECT 1 FROM exam_sessions WHERE student_id = ? AND exam_type_id = ? LIMIT 1").get(student.id, examTypeId) !== undefined;
  }

  private attach(socket: Socket): void {
    const handshakeToken = tokenOf(socket.handshake.auth);
    socket.on("joinExamRoom", (payload: unknown, ack?: Ack) => {
      const answer = (result: { ok: boolean; error?: string }) => {
        if (typeof ack === "function") ack(result);
      };
      const id = examTypeIdOf(payload);
      if (id == null || !findExamType(this.db, id)) return answer({ ok: false, error: "Unknown exam type" });
      // Checked at every join: a token that expired since the handshake opens nothing.
      const viewer = this.viewerOf(tokenOf(payload) ?? handshakeToken);
      if (viewer?.kind === "invigilator") {
        void socket.join(ROOM_PREFIX + id);
        return answer({ ok: true });
      }
      if (viewer?.kind === "student" && this.holdsSession(viewer.student, id)) {
        void socket.join(studentRoom(id, viewer.student.id));
        return answer({ ok: true });
      }
      answer({ ok: false, error: viewer ? "You have no session on this paper." : "Sign in to follow this paper." });
    });
    socket.on("leaveExamRoom", (payload: unknown, ack?: Ack) => {
      const id = examTypeIdOf(payload);
      if (id != null) {
        for (const room of socket.rooms) if (room === ROOM_PREFIX + id || room.startsWith(`${ROOM_PREFIX + id}:student:`)) void socket.leave(room);
      }
      if (typeof ack === "function") ack({ ok: id != null });
    });
  }

  /** Sends the changed session and its paper's statistics to the paper's room. */
  publish(session: SessionRow): void {
    const typeId = session.exam_type_id;
    if (this.lastStatus.get(session.id) !== session.status) {
      this.stats.delete(typeId);
      // A handed-in session rarely changes again; forgetting it keeps the map to the open ones.
      if (HANDED_IN_STATUSES.has(session.status)) this.lastStatus.delete(session.id);
      else this.lastStatus.set(session.id, session.status);
    }
    const rooms = this.io.sockets.adapter.rooms;
    const own = studentRoom(typeId, session.student_id);
    const row = (rooms.get(own)?.size ?? 0) > 0 || (rooms.get(ROOM_PREFIX + typeId)?.size ?? 0) > 0 ? liveRow(session) : null;
    if (!row) return;
    if ((rooms.get(own)?.size ?? 0) > 0) this.io.to(own).emit("studentExamSession", { session: row });
    const room = ROOM_PREFIX + typeId;
    if ((rooms.get(room)?.size ?? 0) === 0) return;
    let stats = this.stats.get(typeId);
    if (!stats) {
      stats = statsOfType(this.db, typeId);
      this.stats.set(typeId, stats);
    }
    this.io.to(room).emit("studentExamSession", { session: row, stats });
  }
}

function studentRoom(examTypeId: string, studentId: string): string {
  return `${ROOM_PREFIX}${examTypeId}:student:${studentId}`;
}
