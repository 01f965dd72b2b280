// A throwaway desktop for one test file: its own profile folder (XDG data and config homes) and
// a default handler for web, mail, phone and ftp addresses that only records what it was given.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
export const hostBinary = process.env.CBT_TEST_HOST ?? path.join(root, "build/host/tav-cbt-automation");
export const identifier = "velbo.tervanmirel.cbt";

export function makeHostEnvironment() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "cbt-host-test-"));
  const dataHome = path.join(home, "data");
  const configHome = path.join(home, "config");
  const openedLog = path.join(home, "opened.log");
  const recorder = path.join(home, "record-open.sh");
  fs.mkdirSync(path.join(dataHome, "applications"), { recursive: true });
  fs.mkdirSync(configHome, { recursive: true });
  fs.writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openedLog}'\n`, { mode: 0o755 });
  const schemes = ["http", "https", "mailto", "tel", "ftp"];
  fs.writeFileSync(
    path.join(dataHome, "applications", "cbt-test-opener.desktop"),
    [
      "[Desktop Entry]",
      "Type=Application",
      "Name=Test link recorder",
      `Exec=${recorder} %u`,
      "NoDisplay=true",
      `MimeType=${schemes.map((s) => `x-scheme-handler/${s};`).join("")}`,
      "",
    ].join("\n"),
  );
  const defaults = ["[Default Applications]", ...schemes.map((s) => `x-scheme-handler/${s}=cbt-test-opener.desktop`), ""].join("\n");
  fs.writeFileSync(path.join(configHome, "mimeapps.list"), defaults);

  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: dataHome,
    XDG_CONFIG_HOME: configHome,
    XDG_CACHE_HOME: path.join(home, "cache"),
  };
  return {
    home,
    env,
    profile: path.join(dataHome, identifier),
    opened: () => (fs.existsSync(openedLog) ? fs.readFileSync(openedLog, "utf8").split("\n").filter(Boolean) : []),
    remove: () => fs.rmSync(home, { recursive: true, force: true }),
  };
}

// Process ids of running copies of the host binary (read from /proc, matched by executable).
export function hostProcesses() {
  const binary = fs.realpathSync(hostBinary);
  const found = [];
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (fs.readlinkSync(`/proc/${entry}/exe`) === binary) found.push(Number(entry));
    } catch {
      // gone, or not ours to read
    }
  }
  return found;
}

// The X window state of the host's window, from the window manager's view.
export function windowState() {
  const tree = execFileSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" });
  const line = tree.split("\n").find((l) => l.includes('"TAV CBT"'));
  if (!line) return null;
  const id = line.trim().split(/\s+/)[0];
  const props = execFileSync("xprop", ["-id", id, "_NET_WM_STATE"], { encoding: "utf8" });
  const geometry = execFileSync("xwininfo", ["-id", id], { encoding: "utf8" });
  const width = Number(/Width: (\d+)/.exec(geometry)?.[1]);
  const height = Number(/Height: (\d+)/.exec(geometry)?.[1]);
  return { fullScreen: props.includes("_NET_WM_STATE_FULLSCREEN"), width, height };
}

/** Process ids whose parent is `pid`, with their command names. */
export function childrenOf(pid) {
  const found = [];
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (ppid === pid) found.push({ pid: Number(entry), name: stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")")) });
    } catch {
      // gone
    }
  }
  return found;
}
