// Closing the host's window the way a student does, and seeing it go. The close request is what a
// close button or a taskbar's "Close" sends: a _NET_CLOSE_WINDOW client message to the root window,
// after which the window manager sends the program WM_DELETE_WINDOW. The window's end is its
// UnmapNotify or DestroyNotify event. Spoken over the X display's own socket: a few requests of the
// core protocol need no further program installed.
import { execFileSync } from "node:child_process";
import net from "node:net";

const pad4 = (n) => (n + 3) & ~3;
const UNMAP_NOTIFY = 18;
const DESTROY_NOTIFY = 17;
const STRUCTURE_NOTIFY_MASK = 1 << 17;

/** A minimal X11 client over the local socket of $DISPLAY: requests in order, replies and events. */
class XConnection {
  static async open() {
    const display = /^:(\d+)/.exec(process.env.DISPLAY ?? "")?.[1];
    if (display === undefined) throw new Error(`DISPLAY ${process.env.DISPLAY} is not a local display`);
    const socket = net.connect(`/tmp/.X11-unix/X${display}`);
    await new Promise((resolve, reject) => {
      socket.once("connect", resolve);
      socket.once("error", reject);
    });
    const connection = new XConnection(socket);
    // Little-endian, protocol 11.0, no authorisation (the test display is started without it).
    const setup = Buffer.alloc(12);
    setup.write("l", 0, "latin1");
    setup.writeUInt16LE(11, 2);
    socket.write(setup);
    await connection.readSetup();
    return connection;
  }

  constructor(socket) {
    this.socket = socket;
    this.buffered = Buffer.alloc(0);
    this.setupDone = null;
    this.replies = [];
    this.onEvent = () => {};
    socket.on("data", (data) => {
      this.buffered = Buffer.concat([this.buffered, data]);
      this.drain();
    });
  }

  readSetup() {
    return new Promise((resolve, reject) => {
      this.setupDone = { resolve, reject };
      this.drain();
    });
  }

  drain() {
    const b = this.buffered;
    if (this.setupDone) {
      if (b.length < 8 || b.length < 8 + b.readUInt16LE(6) * 4) return;
      const reply = b.subarray(0, 8 + b.readUInt16LE(6) * 4);
      this.buffered = b.subarray(reply.length);
      const { resolve, reject } = this.setupDone;
      this.setupDone = null;
      if (reply[0] !== 1) return reject(new Error(`the X server refused the connection (status ${reply[0]})`));
      const vendorLength = reply.readUInt16LE(24);
      const formats = reply[29];
      this.root = reply.readUInt32LE(40 + pad4(vendorLength) + 8 * formats);
      resolve();
      return this.drain();
    }
    if (b.length < 32) return;
    // Replies may be longer than 32 bytes; errors and events never are.
    const length = b[0] === 1 ? 32 + b.readUInt32LE(4) * 4 : 32;
    if (b.length < length) return;
    const packet = b.subarray(0, length);
    this.buffered = b.subarray(length);
    if (packet[0] === 0) {
      const error = new Error(`X error ${packet[1]} (request ${packet[10]}, value 0x${packet.readUInt32LE(4).toString(16)})`);
      this.replies.shift()?.reject(error);
    } else if (packet[0] === 1) {
      this.replies.shift()?.resolve(packet);
    } else {
      this.onEvent(packet[0] & 0x7f, packet);
    }
    this.drain();
  }

  /** Sends a request that has a reply; resolves to the reply. */
  request(bytes) {
    return new Promise((resolve, reject) => {
      this.replies.push({ resolve, reject });
      this.socket.write(bytes);
    });
  }

  async internAtom(name) {
    const text = Buffer.from(name, "latin1");
    const request = Buffer.alloc(8 + pad4(text.length));
    request[0] = 16; // InternAtom
    request.writeUInt16LE(request.length / 4, 2);
    request.writeUInt16LE(text.length, 4);
    text.copy(request, 8);
    return (await this.request(request)).readUInt32LE(8);
  }

  /** Resolves once the server has handled every request sent before (a GetInputFocus round trip). */
  async sync() {
    const request = Buffer.alloc(4);
    request[0] = 43; // GetInputFocus
    request.writeUInt16LE(1, 2);
    await this.request(request);
  }

  /** Asks for `window`'s structure events (unmap, destroy). */
  async selectStructureEvents(window) {
    const request = Buffer.alloc(16);
    request[0] = 2; // ChangeWindowAttributes
    request.writeUInt16LE(4, 2);
    request.writeUInt32LE(window, 4);
    request.writeUInt32LE(1 << 11, 8); // value mask: event-mask
    request.writeUInt32LE(STRUCTURE_NOTIFY_MASK, 12);
    this.socket.write(request);
    await this.sync();
  }

  /** Sends a 32-bit client message about `window` to the root window, as window-manager requests go. */
  sendRootClientMessage(window, type, data) {
    const request = Buffer.alloc(44);
    request[0] = 25; // SendEvent
    request.writeUInt16LE(11, 2);
    request.writeUInt32LE(this.root, 4);
    request.writeUInt32LE((1 << 19) | (1 << 20), 8); // SubstructureNotify | SubstructureRedirect
    request[12] = 33; // ClientMessage
    request[13] = 32; // format
    request.writeUInt32LE(window, 16);
    request.writeUInt32LE(type, 20);
    data.forEach((value, i) => request.writeUInt32LE(value, 24 + 4 * i));
    this.socket.write(request);
  }

  close() {
    this.socket.destroy();
  }
}

/** The X id of the top-level window titled `title` that belongs to process `pid`. */
export function findWindow(title, pid) {
  const tree = execFileSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" });
  for (const line of tree.split("\n")) {
    if (!line.includes(`"${title}"`)) continue;
    const id = line.trim().split(/\s+/)[0];
    const owner = execFileSync("xprop", ["-id", id, "_NET_WM_PID"], { encoding: "utf8" });
    if (Number(/= (\d+)/.exec(owner)?.[1]) === pid) return Number.parseInt(id, 16);
  }
  throw new Error(`no window "${title}" of process ${pid}`);
}

/**
 * Watches `window` from now on. `gone` resolves to the Date.now() at which the window was unmapped
 * or destroyed; `requestClose()` asks the window manager to close it and resolves, once the X
 * server has passed the request on, to the Date.now() just before it was sent.
 */
export async function watchWindow(window) {
  const x = await XConnection.open();
  const closeWindow = await x.internAtom("_NET_CLOSE_WINDOW");
  const gone = new Promise((resolve) => {
    x.onEvent = (code, packet) => {
      if ((code === UNMAP_NOTIFY || code === DESTROY_NOTIFY) && packet.readUInt32LE(8) === window) resolve(Date.now());
    };
  });
  await x.selectStructureEvents(window);
  return {
    gone,
    async requestClose() {
      const sentAt = Date.now();
      // Data: timestamp (none), source 2 = a pager or taskbar acting for the user.
      x.sendRootClientMessage(window, closeWindow, [0, 2, 0, 0, 0]);
      await x.sync();
      return sentAt;
    },
    close: () => x.close(),
  };
}
