// The student's way into an exam, driven in the host window over WebDriver: sign-in screen,
// dashboard, briefing with its wait, Begin. Element commands the shared client lacks are sent here.
import { waitFor } from "./webdriver.mjs";

async function command(driver, page, method, path, body) {
  const response = await fetch(`${driver.base}/session/${page.id}${path}`, {
    method,
    headers: body ? { "content-type": "application/json" } : undefined,
    body: body ? JSON.stringify(body) : undefined,
  });
  const payload = await response.json();
  if (!response.ok) throw new Error(`${method} ${path}: ${payload.value?.error}: ${payload.value?.message}`);
  return payload.value;
}

const elementId = (element) => Object.values(element)[0];

/** WebDriver steps on one session: find by CSS or XPath, click, type with real key events. */
export function driverSteps(driver, page) {
  const find = async (using, value) => elementId(await command(driver, page, "POST", "/element", { using, value }));
  return {
    css: (selector) => find("css selector", selector),
    xpath: (expression) => find("xpath", expression),
    async all(selector) {
      return (await command(driver, page, "POST", "/elements", { using: "css selector", value: selector })).map(elementId);
    },
    click: (element) => command(driver, page, "POST", `/element/${element}/click`, {}),
    type: (element, text) => command(driver, page, "POST", `/element/${element}/value`, { text }),
  };
}

const pathIs = (page, path) => page.execute("return location.pathname === arguments[0] && document.readyState === 'complete'", [path]);

/** Signs in on the sign-in screen and waits for the dashboard's exam info. */
export async function signInOnScreen(driver, page, studentId, password = "exam1234") {
  const steps = driverSteps(driver, page);
  await waitFor("the sign-in form", () => steps.css("#studentId"));
  await steps.type(await steps.css("#studentId"), studentId);
  await steps.type(await steps.css("#password"), password);
  await steps.click(await steps.xpath("//button[normalize-space()='Login']"));
  await waitFor("the dashboard", () => pathIs(page, "/dashboard"));
  await waitFor("the exam info", () =>
    page.execute("return document.querySelector('#notification')?.textContent.includes('Exam info loaded successfully')"),
  );
  // The exam guide lies over the dashboard for a student who has not seen it.
  if (await page.execute("return !!document.querySelector('[data-guide]')")) {
    await steps.click(await steps.xpath("//*[@data-guide]//button[normalize-space()='Skip']"));
    await waitFor("the guide to close", () => page.execute("return !document.querySelector('[data-guide]')"));
  }
}

/**
 * From the dashboard through the briefing and its countdown to the exam screen. Begin is pressed
 * again when the server answers that the briefing wait is not over (the button counts it down).
 */
export async function enterPaperOnScreen(driver, page, paperLabel) {
  const steps = driverSteps(driver, page);
  await steps.click(await steps.xpath(`//select/option[normalize-space()='${paperLabel}']`));
  // Enabled once the dashboard has asked the server about an earlier session of the paper.
  const start = "//button[contains(normalize-space(), 'Start Test') or contains(normalize-space(), 'Resume Test')]";
  await waitFor("the start button", async () =>
    page.execute("return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue?.disabled === false", [start]),
  );
  await steps.click(await steps.xpath(start));
  await waitFor("the briefing", () => page.execute("return !!document.querySelector('.briefing-begin')"));
  await steps.click(await steps.css(".briefing-confirm input"));
  for (let tries = 0; ; tries++) {
    await waitFor("Begin to be enabled", () => page.execute("return document.querySelector('.briefing-begin')?.disabled === false"), {
      timeout: 40000,
    });
    await steps.click(await steps.css(".briefing-begin"));
    const outcome = await waitFor("Begin's answer", () =>
      page.execute(`
        if (document.querySelector('.begin-countdown')) return 'counting';
        if (/^Please wait \\d+s…$/.test(document.querySelector('.briefing-begin')?.textContent.trim() ?? '')) return 'waiting';
        return null;`),
    );
    if (outcome === "counting") break;
    if (tries >= 2) throw new Error("Begin kept being refused");
  }
  await waitFor("the exam screen", () => page.execute("return location.pathname === '/exam' && !!document.querySelector('.question-block')"), {
    timeout: 15000,
  });
}
