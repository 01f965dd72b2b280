import { randomUUID } from "node:crypto";
import type { Server as SocketServer, Socket } from "socket.io";
import type { Stores } from "../db/stores.js";
import type { AuthService } from "../domain/auth/service.js";
import type { ChangeKind } from "../domain/sessions/service.js";
import { HANDED_IN_STATUSES, type SessionRow, type SessionStats } from "../domain/sessions/store.js";
import type { StudentRow } from "../domain/students/store.js";
import { adminTokenMatches } from "../invigilator/token.js";
import { liveRow } from "../views.js";

export const ROOM_PREFIX = "exam:";
/** Between processes: a room of this process gained its first member or lost its last. */
const ROOM_EVENT = "cbt:room";
/** Between processes: every room with members, asked for with an acknowledgement. */
const ROOMS_EVENT = "cbt:rooms";
/** Between processes: a status moved on a paper, so its statistics are to be counted again. */
const STATS_EVENT = "cbt:stats";
const ROOMS_REFRESH_MS = 30_000;
/** A starting process asks once the others have heard of it (the adapter's first heartbeat). */
const ROOMS_FIRST_ASK_MS = 2_000;
/** Shared: statistics sent with a save are at most this old. */
const STATS_MAX_AGE_MS = 5_000;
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
  private readonly stats = new Map<string, { stats: SessionStats; at: number }>();
  private readonly lastStatus = new Map<string, string>();
  /** Shared: this process's name in the messages it sends the others. */
  private readonly self = randomUUID();
  /** Shared: rooms with members on other processes, by room, with the processes that have them. */
  private readonly remoteRooms = new Map<string, Set<string>>();
  private readonly timers: NodeJS.Timeout[] = [];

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
    if (!shared) return;
    // Which rooms have members elsewhere: each process tells the others when one of its rooms
    // gains its first member or loses its last, and answers when asked for all of them. A
    // process that starts asks at once, and every process asks again now and then, which also
    // forgets the rooms of a process that ended and mends a message lost while the database
    // was away.
    const adapter = io.of("/").adapter;
    adapter.on("create-room", (room: string) => {
      if (room.startsWith(ROOM_PREFIX)) io.serverSideEmit(ROOM_EVENT, { from: this.self, room, present: true });
    });
    adapter.on("delete-room", (room: string) => {
      if (room.startsWith(ROOM_PREFIX)) io.serverSideEmit(ROOM_EVENT, { from: this.self, room, present: false });
    });
    io.on(ROOM_EVENT, (message: { from: string; room: string; present: boolean }) => this.noteRoom(message.from, message.room, message.present));
    io.on(ROOMS_EVENT, (reply: (answer: { from: string; rooms: string[] }) => void) => {
      reply({ from: this.self, rooms: this.localRooms() });
    });
    io.on(STATS_EVENT, (typeId: string) => this.stats.delete(typeId));
    this.timers.push(setTimeout(() => this.askForRooms(), ROOMS_FIRST_ASK_MS).unref());
    this.timers.push(setInterval(() => this.askForRooms(), ROOMS_REFRESH_MS).unref());
  }

  /** Stops asking the other processes for their rooms. */
  close(): void {
    for (const timer of this.timers) clearTimeout(timer);
  }

  private localRooms(): string[] {
    return [...this.io.of("/").adapter.rooms.keys()].filter((room) => room.startsWith(ROOM_PREFIX));
  }

  private noteRoom(from: string, room: string, present: boolean): void {
    const holders = this.remoteRooms.get(room) ?? new Set<string>();
    if (present) holders.add(from);
    else holders.delete(from);
    if (holders.size > 0) this.remoteRooms.set(room, holders);
    else this.remoteRooms.delete(room);
  }

  private askForRooms(): void {
    // The adapter waits 5 s for the answers of every process it knows of.
    this.io.serverSideEmit(ROOMS_EVENT, (error: Error | null, answers: { from: string; rooms: string[] }[]) => {
      // Without an error every other process answered, and their answers are the whole truth;
      // with one, some did not, and what the others said is added to what was known.
      if (!error) this.remoteRooms.clear();
      for (const answer of answers ?? []) {
        for (const [room, holders] of this.remoteRooms) {
          holders.delete(answer.from);
          if (holders.size === 0) this.remoteRooms.delete(room);
        }
        for (const room of answer.rooms) this.noteRoom(answer.from, room, true);
      }
    });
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
  publish(session: SessionRow, kind: ChangeKind = "change"): void {
    this.sending = this.sending.then(() => this.send(session, kind)).catch(() => {});
  }

  private sending: Promise<void> = Promise.resolve();

  private async send(session: SessionRow, kind: ChangeKind): Promise<void> {
    const typeId = session.exam_type_id;
    if (this.lastStatus.get(session.id) !== session.status) {
      this.stats.delete(typeId);
      // A handed-in session rarely changes again; forgetting it keeps the map to the open ones.
      if (HANDED_IN_STATUSES.has(session.status)) this.lastStatus.delete(session.id);
      else this.lastStatus.set(session.id, session.status);
    }
    // Alone, this process knows every member of a room and skips rooms nobody is in. Shared, a
    // change other than a save goes to every process (a pause must reach a student who joined
    // a moment ago on another one); a save goes out only to rooms known to have members
    // somewhere, since every message costs each process, and the database, a notification.
    // A room joined elsewhere a moment ago may miss a save: the next save brings the same figures.
    const rooms = this.io.sockets.adapter.rooms;
    const here = (room: string) => (rooms.get(room)?.size ?? 0) > 0;
    const present = (room: string) =>
      !this.shared ? here(room) : kind === "change" || here(room) || this.remoteRooms.has(room);
    const own = studentRoom(typeId, session.student_id);
    const room = ROOM_PREFIX + typeId;
    if (!present(own) && !present(room)) return;
    // A save for a room whose members are all here stays here: sent through the adapter it would
    // cost a notification of the database, a connection of the pool while it is sent, and every
    // process the work of reading it, for nobody.
    const to = (room: string) =>
      this.shared && (kind === "change" || this.remoteRooms.has(room)) ? this.io.to(room) : this.io.local.to(room);
    const row = liveRow(session);
    if (present(own)) to(own).emit("studentExamSession", { session: row });
    if (!present(room)) return;
    to(room).emit("studentExamSession", { session: row, stats: await this.statsOf(typeId, kind) });
  }

  /**
   * The paper's statistics. Alone, counted again after a status moved. Shared, statuses move on
   * other processes too: a change here counts afresh and tells the others to do the same, and a
   * save, which moves no status, takes the figures counted last, if they are fresh.
   */
  private async statsOf(typeId: string, kind: ChangeKind): Promise<SessionStats> {
    const cached = this.stats.get(typeId);
    const now = Date.now();
    const fresh = cached && (!this.shared || (kind === "progress" && now - cached.at < STATS_MAX_AGE_MS));
    if (fresh) return cached.stats;
    const stats = await this.stores.sessions.statsOfType(typeId);
    this.stats.set(typeId, { stats, at: now });
    if (this.shared && kind === "change") this.io.serverSideEmit(STATS_EVENT, typeId);
    return stats;
  }
}

function studentRoom(examTypeId: string, studentId: string): string {
  return `${ROOM_PREFIX}${examTypeId}:student:${studentId}`;
}
