import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { parseArgs } from "node:util";

const USAGE = `Usage: CBT_ADMIN_TOKEN=<token> npm --prefix server run invigilate -- [--url <server>] <command>
Commands:
  list <examTypeId>              sessions of a paper
  pause <sessionId>              pause a running session
  resume <sessionId>             resume a paused session
  extend <sessionId> <seconds>   add extra time (a running total)
  submit <sessionId>             hand the session in for the student
  flag <sessionId>               end the session and flag it for review
  revoke <sessionId>             sign the session's student out (the client asks for the password again)
  import <examTypeId> <file>     hand in a student's answer file (saved while the server was away)
                                 for its session of that paper; the server needs CBT_SCHOOL_SECRET_KEY
The server (default http://127.0.0.1:4000) must run with the same CBT_ADMIN_TOKEN.`;

/**
 * The invigilators' console. It talks to the running server rather than to its database, so
 * that every change is broadcast to the student's client at once.
 */
async function main(): Promise<number> {
  const { values, positionals } = parseArgs({
    allowPositionals: true,
    options: { url: { type: "string", default: "http://127.0.0.1:4000" }, help: { type: "boolean", default: false } },
  });
  const [command, target, extra] = positionals;
  const token = process.env.CBT_ADMIN_TOKEN?.trim();
  if (values.help || !command || !target) {
    console.log(USAGE);
    return values.help ? 0 : 2;
  }
  if (!token) {
    console.error("Set CBT_ADMIN_TOKEN to the server's admin token.");
    return 2;
  }
  const base = values.url!.replace(/\/+$/, "");
  let request: { method: string; path: string; body?: string | Blob };
  if (command === "list") {
    request = { method: "GET", path: `/invigilator/exam-types/${encodeURIComponent(target)}/sessions` };
  } else if (["pause", "resume", "submit", "flag", "extend", "revoke"].includes(command)) {
    request = { method: "POST", path: `/invigilator/sessions/${encodeURIComponent(target)}/${command}` };
    if (command === "extend") {
      const seconds = Number(extra);
      if (!Number.isInteger(seconds) || seconds <= 0) {
        console.error("extend needs a whole number of seconds, for example: extend <sessionId> 300");
        return 2;
      }
      request.body = JSON.stringify({ seconds });
    }
  } else if (command === "import") {
    if (!extra) {
      console.error("import needs the paper and the file, for example: import type-paper-1 answers.cbtanswers");
      return 2;
    }
    request = { method: "POST", path: `/invigilator/exam-types/${encodeURIComponent(target)}/import`, body: new Blob([readFileSync(resolve(process.env.INIT_CWD ?? process.cwd(), extra))]) };
  } else {
    console.error(`Unknown command "${command}".\n${USAGE}`);
    return 2;
  }
  const response = await fetch(base + request.path, {
    method: request.method,
    headers: {
      authorization: `Bearer ${token}`,
      "content-type": typeof request.body === "string" || !request.body ? "application/json" : "application/octet-stream",
    },
    body: request.body,
  });
  const text = await response.text();
  if (!response.ok) {
    let message = text;
    try {
      message = (JSON.parse(text) as { error?: string }).error ?? text;
    } catch {
      // not JSON: print as it came
    }
    console.error(`${response.status}: ${message}`);
    return 1;
  }
  console.log(JSON.stringify(JSON.parse(text), null, 2));
  return 0;
}

main().then(
  (code) => process.exit(code),
  (error: unknown) => {
    console.error(error instanceof Error ? error.message : String(error));
    process.exit(1);
  },
);
