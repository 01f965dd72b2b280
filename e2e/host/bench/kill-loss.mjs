// Benchmark: how much of what the page wrote to local storage is lost when the host is killed.
// The page writes a record every 50 ms, the way answers reach local storage while a student types;
// the host is then killed with SIGKILL, either alone (a crash of the host) or together with its
// web and network processes (the whole program gone at once, like a power cut), started again,
// and the newest record found is compared with the moment of the kill.
// Run under a display with the automation build: node e2e/host/bench/kill-loss.mjs [runs]
import fs from "node:fs";
import { childrenOf, hostBinary, hostProcesses, makeHostEnvironment } from "../lib/hostEnvironment.mjs";
import { endSession, newSession, sleep, startDriver, waitFor } from "../lib/webdriver.mjs";

const runs = Number(process.argv[2] || 5);


async function openPage(driver) {
  const page = await newSession(driver, hostBinary);
  await waitFor("the app page", () => page.executeScript("return location.origin === 'cbt://localhost' && document.readyState === 'complete'"));
  return page;
}

async function lossOnce(desktop, wholeGroup) {
  const earlier = new Set(hostProcesses());
  const driver = await startDriver(desktop.env);
  const page = await openPage(driver);
  const [host] = hostProcesses().filter((pid) => !earlier.has(pid));
  await page.executeScript(`
    let n = 0;
    setInterval(() => localStorage.setItem("typed", JSON.stringify({ n: ++n, at: Date.now() })), 50);
    return true;`);
  await sleep(3000);
  const victims = wholeGroup ? [host, ...childrenOf(host).map((child) => child.pid)] : [host];
  const killedAt = Date.now();
  for (const pid of victims) process.kill(pid, "SIGKILL");
  await waitFor("the host to end", () => !hostProcesses().includes(host));
  await sleep(1500);
  await driver.stop().catch(() => {});

  const checker = await startDriver(desktop.env);
  try {
    const reopened = await openPage(checker);
    const stored = JSON.parse((await reopened.executeScript("return localStorage.getItem('typed');")) ?? "null");
    await reopened.executeScript("localStorage.removeItem('typed'); return true;");
    await endSession(reopened);
    return stored ? Math.max(0, killedAt - stored.at) : Infinity;
  } finally {
    await checker.stop();
  }
}

const desktop = makeHostEnvironment();
try {
  for (const [name, wholeGroup] of [["host process alone", false], ["host with its web and network processes", true]]) {
    const losses = [];
    for (let i = 0; i < runs; i++) losses.push(await lossOnce(desktop, wholeGroup));
    losses.sort((a, b) => a - b);
    console.log(
      `SIGKILL of the ${name}: writes lost before the kill, over ${runs} runs: median ${losses[Math.floor(runs / 2)]} ms, max ${losses.at(-1)} ms (${losses.join(", ")})`,
    );
  }
} finally {
  desktop.remove();
}
