import { ApolloProvider } from "@apollo/client/react";
import { createRoot } from "react-dom/client";
import { Provider } from "react-redux";
import "./components/styles/global.css";
import { App } from "./components/App/App";
import { ErrorBoundary } from "./components/ErrorBoundary/ErrorBoundary";
import { createGraphQLClient, setGraphQLClient } from "./components/query/client";
import { createLiveChannel } from "./components/query/liveChannel";
import { createAppStore } from "./store/Store";

// Start-up order: styles and fonts (imported above), the store from local storage, the GraphQL
// client, the live connection, then the view tree.
const store = createAppStore();
const client = createGraphQLClient();
setGraphQLClient(client);
createLiveChannel();

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <ErrorBoundary>
      <ApolloProvider client={client}>
        <Provider store={store}>
          <App />
        </Provider>
      </ApolloProvider>
    </ErrorBoundary>,
  );
}
