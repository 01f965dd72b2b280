import type { Server as SocketServer, Socket } from "socket.io";
import type { Stores } from "../db/stores.js";
import type { AuthService } from "../domain/auth/service.js";
import { HANDED_IN_STATUSES, type SessionRow, type SessionStats } from "../domain/sessions/store.js";
import type { StudentRow } from "../domain/students/store.js";
import { adminTokenMatches } from "../invigilator/token.js";
import { liveRow } from "../views.js";

export const ROOM_PREFIX = "exam:";
const MAX_ID_CHARS = 128;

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
    private readonly stores: Stores,
    private readonly auth: AuthService,
    private readonly adminToken: string | undefined,
  ) {
    io.on("connection", (socket) => this.attach(socket));
  }

  private viewerOf(token: string | null): Viewer {
    if (token == null) return null;
    if (this.adminToken && adminTokenMatches(token, this.adminToken)) return { kind: "invigilator" };
    const student = this.auth.studentForAuthorization(`Bearer ${token}`);
    return student ? { kind: "student", student } : null;
  }

  private attach(socket: Socket): void {
    const handshakeToken = tokenOf(socket.handshake.auth);
    socket.on("joinExamRoom", (payload: unknown, ack?: Ack) => {
      const answer = (result: { ok: boolean; error?: string }) => {
        if (typeof ack === "function") ack(result);
      };
      const id = examTypeIdOf(payload);
      if (id == null || !this.stores.catalog.findExamType(id)) return answer({ ok: false, error: "Unknown exam type" });
      // Checked at every join: a token that expired since the handshake opens nothing.
      const viewer = this.viewerOf(tokenOf(payload) ?? handshakeToken);
      if (viewer?.kind === "invigilator") {
        void socket.join(ROOM_PREFIX + id);
        return answer({ ok: true });
      }
      if (viewer?.kind === "student" && this.stores.sessions.holdsAny(viewer.student.id, id)) {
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
      stats = this.stores.sessions.statsOfType(typeId);
      this.stats.set(typeId, stats);
    }
    this.io.to(room).emit("studentExamSession", { session: row, stats });
  }
}

function studentRoom(examTypeId: string, studentId: string): string {
  return `${ROOM_PREFIX}${examTypeId}:student:${studentId}`;
}
