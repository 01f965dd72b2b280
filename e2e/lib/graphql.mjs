// Talks to the reference server directly, to set up what a test needs (sessions, hand-ins).
export async function graphql(url, query, variables = {}, token = "") {
  const res = await fetch(`${url}/graphql`, {
    method: "POST",
    headers: { "content-type": "application/json", authorization: token ? `Bearer ${token}` : "" },
    body: JSON.stringify({ query, variables }),
  });
  const body = await res.json();
  if (body.errors) throw new Error(body.errors.map((e) => e.message).join("\n"));
  return body.data;
}

/** Signs a demo student in; resolves to { token, student }. */
export async function signIn(url, studentId, password = "exam1234") {
  const data = await graphql(
    url,
    "mutation($s: String!, $p: String!) { studentLogin(studentId: $s, password: $p) { token student { id } } }",
    { s: studentId, p: password },
  );
  return data.studentLogin;
}
