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
    /**
     * True when other processes serve the same exams through a shared adapter: rooms then have
     * members this process cannot see, and sessions change where this process cannot count them.
     */
    private readonly shared = false,
  ) {
    io.on("connection", (socket) => this.attach(socket));
  }

  private async viewerOf(token: string | null): Promise<Viewer> {
    if (token == null) return null;
    if (this.adminToken && adminTokenMatches(token, this.adminToken)) return { kind: "invigilator" };
    const student = await this.auth.studentForAuthorization(`Bearer ${token}`);
    return student ? { kind: "student", student } : null;
  }

  private attach(socket: Socket): void {
    const handshakeToken = tokenOf(socket.handshake.auth);
    socket.on("joinExamRoom", (payload: unknown, ack?: Ack) => {
      const answer = (result: { ok: boolean; error?: string }) => {
        if (typeof ack === "function") ack(result);
      };
      this.join(socket, payload, handshakeToken).then(answer, () => answer({ ok: false, error: "The room could not be joined." }));
    });
    socket.on("leaveExamRoom", (payload: unknown, ack?: Ack) => {
      const id = examTypeIdOf(payload);
      if (id != null) {
        for (const room of socket.rooms) if (room === ROOM_PREFIX + id || room.startsWith(`${ROOM_PREFIX + id}:student:`)) void socket.leave(room);
      }
      if (typeof ack === "function") ack({ ok: id != null });
    });
  }

  private async join(socket: Socket, payload: unknown, handshakeToken: string | null): Promise<{ ok: boolean; error?: string }> {
    const answer = (result: { ok: boolean; error?: string }) => result;
    {
      const id = examTypeIdOf(payload);
      if (id == null || !(await this.stores.catalog.findExamType(id))) return answer({ ok: false, error: "Unknown exam type" });
      // Checked at every join: a token that expired since the handshake opens nothing.
      const viewer = await this.viewerOf(tokenOf(payload) ?? handshakeToken);
      if (viewer?.kind === "invigilator") {
        void socket.join(ROOM_PREFIX + id);
        return answer({ ok: true });
      }
      if (viewer?.kind === "student" && (await this.stores.sessions.holdsAny(viewer.student.id, id))) {
        void socket.join(studentRoom(id, viewer.student.id));
        return answer({ ok: true });
      }
      return answer({ ok: false, error: viewer ? "You have no session on this paper." : "Sign in to follow this paper." });
    }
  }

  /**
   * Sends the changed session and its paper's statistics to the paper's room. Changes go out one
   * after the other, in the order they were committed.
   */
  publish(session: SessionRow): void {
    this.sending = this.sending.then(() => this.send(session)).catch(() => {});
  }

  private sending: Promise<void> = Promise.resolve();

  private async send(session: SessionRow): Promise<void> {
    const typeId = session.exam_type_id;
    if (this.lastStatus.get(session.id) !== session.status) {
      this.stats.delete(typeId);
      // A handed-in session rarely changes again; forgetting it keeps the map to the open ones.
      if (HANDED_IN_STATUSES.has(session.status)) this.lastStatus.delete(session.id);
      else this.lastStatus.set(session.id, session.status);
    }
    // Alone, this process knows every member of a room and skips rooms nobody is in; shared, the
    // adapter carries every emit to the other processes, whose members it cannot see.
    const rooms = this.io.sockets.adapter.rooms;
    const present = (room: string) => this.shared || (rooms.get(room)?.size ?? 0) > 0;
    const own = studentRoom(typeId, session.student_id);
    const room = ROOM_PREFIX + typeId;
    if (!present(own) && !present(room)) return;
    const row = liveRow(session);
    if (present(own)) this.io.to(own).emit("studentExamSession", { session: row });
    if (!present(room)) return;
    // Counted afresh every time when shared: other processes change statuses unseen here.
    let stats = this.shared ? undefined : this.stats.get(typeId);
    if (!stats) {
      stats = await this.stores.sessions.statsOfType(typeId);
      this.stats.set(typeId, stats);
    }
    this.io.to(room).emit("studentExamSession", { session: row, stats });
  }
}

function studentRoom(examTypeId: string, studentId: string): string {
  return `${ROOM_PREFIX}${examTypeId}:student:${studentId}`;
}
