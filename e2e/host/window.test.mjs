// The real host window under Xvfb, driven through WebKit's own WebDriver: the packed UI at the app
// origin, the marker and the bridge, the window's full screen, link hand-off and the sign-in
// screenshot.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { hostBinary, hostProcesses, makeHostEnvironment, windowState } from "./lib/hostEnvironment.mjs";
import { By } from "selenium-webdriver";
import { endSession, invokeScript, newSession, sleep, startDriver, waitFor } from "./lib/webdriver.mjs";

const screenshots = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../screenshots");

describe("host window", () => {
  let desktop;
  let driver;
  let page;
  let hostPid;
  const hostProcessesAlive = () => hostProcesses().includes(hostPid);

  before(async () => {
    desktop = makeHostEnvironment();
    driver = await startDriver(desktop.env);
    const earlier = new Set(hostProcesses());
    page = await newSession(driver, hostBinary);
    [hostPid] = hostProcesses().filter((pid) => !earlier.has(pid));
    await waitFor("the sign-in screen", () =>
      page.executeScript("return document.querySelector('#root')?.childElementCount > 0 && document.readyState === 'complete'"),
    );
  });

  after(async () => {
    await endSession(page);
    await driver?.stop();
    desktop?.remove();
  });

  test("the packed UI is the page at the app origin, with the marker", async () => {
    const facts = await page.executeScript(`
      const before = window.__CBT_HOST__;
      try { window.__CBT_HOST__ = false; } catch {}
      try { delete window.__CBT_HOST__; } catch {}
      return {
        origin: location.origin,
        title: document.title,
        mounts: ["message", "notification", "overlay", "root"].map((id) => !!document.getElementById(id)),
        marker: before,
        markerAfterWrites: window.__CBT_HOST__,
        bridge: typeof window.__CBT_BRIDGE__?.invoke,
      };
    `);
    assert.deepEqual(facts, {
      origin: "cbt://localhost",
      title: "TAV CBT",
      mounts: [true, true, true, true],
      marker: true,
      markerAfterWrites: true,
      bridge: "function",
    });
    assert.ok(fs.existsSync(desktop.profile), "the profile lives under the XDG data folder, named by the identifier");
  });

  test("the app origin serves routes, trailing slashes and hostile paths from the table only", async () => {
    const answers = await page.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const paths = ["/exam", "/my-results/6650f0a2c1d4", "/manifest.json/", "/static%2Fmissing.css",
                     "/%2e%2e/%2e%2e/%2e%2e/etc/passwd", "/robots.txt%00"];
      Promise.all(paths.map(async (p) => {
        const response = await fetch(p);
        const text = await response.text();
        return { path: p, status: response.status, type: response.headers.get("content-type"),
                 page: text.includes('<div id="root">'), passwd: text.includes("root:x:0:0") };
      })).then(done, (e) => done(String(e)));
    `);
    const byPath = Object.fromEntries(answers.map((a) => [a.path, a]));
    for (const route of ["/exam", "/my-results/6650f0a2c1d4"]) {
      assert.equal(byPath[route].status, 200, route);
      assert.match(byPath[route].type, /^text\/html/, route);
      assert.ok(byPath[route].page, `${route} gets the single page`);
    }
    assert.match(byPath["/manifest.json/"].type, /^application\/json/);
    assert.equal(byPath["/manifest.json/"].page, false);
    for (const hostile of ["/%2e%2e/%2e%2e/%2e%2e/etc/passwd", "/robots.txt%00"]) {
      assert.equal(byPath[hostile].passwd, false, hostile);
      assert.ok(byPath[hostile].page, `${hostile} gets the single page`);
    }
  });

  test("a granted operation answers; an ungranted one is refused and the window stays full screen", async () => {
    const granted = await page.executeAsyncScript(invokeScript, "plugin:opener|open_url", { url: "mailto:office@school.example" });
    assert.deepEqual(granted, { ok: true, value: null });

    for (const operation of ["plugin:window|close", "plugin:window|set_fullscreen", "plugin:process|exit"]) {
      const refused = await page.executeAsyncScript(invokeScript, operation, { value: false, code: 0 });
      assert.equal(refused.ok, false, operation);
      assert.equal(refused.type, "string", "the error is a text");
      assert.match(refused.error, /not allowed/);
    }
    const notText = await page.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      window.webkit.messageHandlers.cbtBridge.postMessage({ cmd: "plugin:process|restart" }).then(
        () => done("answered"), (e) => done(String(e)));
    `);
    assert.match(notText, /not a text/);

    await sleep(300);
    assert.deepEqual(windowState(), { fullScreen: true, width: 1366, height: 768 });
    assert.equal(await page.executeScript("return location.origin"), "cbt://localhost");
    await waitFor("the mail link at the handler", () => desktop.opened().includes("mailto:office@school.example"));
  });

  test("no page of another origin loads in the window, not even in a frame", async () => {
    const requests = [];
    const server = http.createServer((request, response) => {
      requests.push(request.url);
      // Were this page ever shown, it would try the bridge.
      response.end(`<script>window.webkit.messageHandlers.cbtBridge.postMessage(JSON.stringify({ cmd: "plugin:process|restart" }))</script>`);
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const foreign = `http://127.0.0.1:${server.address().port}`;
    try {
      await page.executeScript(`
        const frame = document.createElement("iframe");
        frame.id = "foreign-frame";
        frame.src = arguments[0] + "/frame";
        document.body.appendChild(frame);
        setTimeout(() => { location.href = arguments[0] + "/top"; }, 100);
      `, foreign);
      await sleep(1500);
      assert.deepEqual(requests, []);
      assert.equal(await page.executeScript("return location.origin"), "cbt://localhost");
      assert.equal(hostProcessesAlive(), true, "nothing restarted the host");
    } finally {
      await page.executeScript("document.getElementById('foreign-frame')?.remove()");
      server.close();
    }
  });

  test("channel messages reach the page once each, in order", async () => {
    const received = await page.executeScript(`
      const seen = [];
      const channel = new window.__CBT_BRIDGE__.Channel((m) => seen.push(m));
      const deliver = window.__CBT_BRIDGE__.__deliver;
      deliver(channel.id, 1, "b");
      deliver(channel.id, 0, "a");
      deliver(channel.id, 0, "a");
      deliver(channel.id, 3, "d");
      deliver(channel.id, 2, "c");
      deliver(channel.id, 1, "b");
      deliver(channel.id + 1000, 4, "elsewhere");
      return { seen, json: JSON.stringify({ onEvent: channel }) === JSON.stringify({ onEvent: { __cbtChannel: channel.id } }) };
    `);
    assert.deepEqual(received, { seen: ["a", "b", "c", "d"], json: true });
  });

  test("a _blank https link goes to the default handler; an ftp one does not", async () => {
    await page.executeScript(`
      for (const [id, href] of [["https-link", "https://example.org/help?from=host"], ["ftp-link", "ftp://files.example.org/paper.pdf"]]) {
        const a = document.createElement("a");
        a.id = id; a.href = href; a.target = "_blank"; a.textContent = id;
        a.style.cssText = "position:fixed;left:10px;z-index:99999;background:#fff;padding:8px;top:" + (id === "https-link" ? 10 : 60) + "px";
        document.body.appendChild(a);
      }
    `);
    const before = await page.getCurrentUrl();
    await page.findElement(By.css("#https-link")).click();
    await waitFor("the https link at the handler", () => desktop.opened().includes("https://example.org/help?from=host"));

    await page.findElement(By.css("#ftp-link")).click();
    await sleep(1500);
    assert.ok(!desktop.opened().some((url) => url.startsWith("ftp:")), "the ftp link is left to the page");
    assert.equal(await page.getCurrentUrl(), before, "the page stayed where it was");
    assert.equal((await windowState()).fullScreen, true);
  });

  test("screenshot of the sign-in route", async () => {
    await page.executeScript("document.getElementById('https-link')?.remove(); document.getElementById('ftp-link')?.remove();");
    assert.equal(await page.executeScript("return location.pathname"), "/");
    await waitFor("the sign-in form", () => page.executeScript("return document.querySelectorAll('input').length >= 2"));
    await sleep(500);
    // Taken from the X display, so it shows the real window as the student sees it.
    fs.mkdirSync(screenshots, { recursive: true });
    const file = path.join(screenshots, "host-sign-in.png");
    execFileSync("import", ["-window", "root", file]);
    assert.equal(fs.readFileSync(file).subarray(1, 4).toString(), "PNG");
    const colours = Number(execFileSync("identify", ["-format", "%k", file], { encoding: "utf8" }));
    assert.ok(colours > 100, `the screen shows the sign-in screen, not a blank window (${colours} colours)`);
    console.log(`sign-in screenshot: ${file}`);
  });
});
