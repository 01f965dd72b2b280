// The invigilator's side of the reference server, as tests give their orders.
import assert from "node:assert/strict";
import { E2E_ADMIN_TOKEN } from "./referenceServer.mjs";

/** Sends `action` (pause, resume, extend, submit, flag) for `sessionId`; returns the session row. */
export async function invigilate(serverUrl, sessionId, action, body) {
  const res = await fetch(`${serverUrl}/invigilator/sessions/${sessionId}/${action}`, {
    method: "POST",
    headers: { authorization: `Bearer ${E2E_ADMIN_TOKEN}`, "content-type": "application/json" },
    body: body ? JSON.stringify(body) : undefined,
  });
  const text = await res.text();
  assert.equal(res.status, 200, `${action}: ${text}`);
  return JSON.parse(text).session;
}
